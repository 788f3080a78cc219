-- The company trade template ("workspace:<uuid>:standard_trade_template" in app_settings) is kept
-- by company administrators and by members trusted with procurement. Other workspace rows stay
-- with company administrators.

alter table public.workspace_members add column if not exists can_manage_procurement boolean not null default false;

-- Only those who manage the company's users may grant or withdraw the procurement permission.
create or replace function public.workspace_members_procurement_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write()
     and (case when tg_op = 'INSERT' then new.can_manage_procurement
               else new.can_manage_procurement is distinct from old.can_manage_procurement end)
     and not public.can_manage_workspace_users(new.workspace_id) then
    raise exception 'You do not have permission to change procurement access.' using errcode = '42501';
  end if;
  return new;
end;
$$;

create trigger workspace_members_procurement_guard before insert or update on public.workspace_members
  for each row execute function public.workspace_members_procurement_guard();

create or replace function public.can_manage_procurement(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and public.app_is_active_status(m.status)
      and (public.app_is_admin_role(m.company_role, m.role) or m.can_manage_procurement))
$$;

create or replace function public.app_settings_allowed(p_id text, p_access text) returns boolean
language plpgsql stable
set search_path = ''
as $$
declare
  scoped uuid;
begin
  if auth.uid() is null then
    return false;
  end if;
  scoped := public.app_settings_scope_id(p_id, 'workspace');
  if scoped is not null then
    if p_access = 'read' then
      return public.is_active_workspace_member(scoped);
    end if;
    if split_part(p_id, ':', 3) = 'standard_trade_template' then
      return public.can_manage_procurement(scoped);
    end if;
    return public.is_company_admin(scoped);
  end if;
  scoped := public.app_settings_scope_id(p_id, 'project');
  if scoped is not null then
    return public.can_access_project(scoped, case when p_access = 'read' then 'view' else 'edit' end);
  end if;
  scoped := public.app_settings_scope_id(p_id, 'user');
  if scoped is not null then
    return scoped = auth.uid();
  end if;
  if p_id ~ '^(workspace|project|user):' then
    return false;
  end if;
  return p_access = 'read';
end;
$$;

revoke all on function public.can_manage_procurement(uuid) from public, anon;
grant execute on function public.can_manage_procurement(uuid) to authenticated, service_role;
