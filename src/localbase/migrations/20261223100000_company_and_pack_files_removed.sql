-- What a deleted company or client report pack stored goes with it. Stored files name their project
-- (or company) in their path, not through a foreign key, so deleting the rows alone left the files
-- behind, and a pack's public PDFs kept being served. Removing the object rows queues their bytes for
-- removal (storage.removed_objects), in the same transaction as the rest.

-- Deleting a subscriber company takes the files of its projects and of the company itself. An unknown
-- company is "not found" (404), not a failure of the server.
create or replace function public.admin_delete_subscriber_company(p_workspace_id uuid)
returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  caller uuid := app_private.require_platform_admin();
begin
  perform 1 from public.workspaces w where w.id = p_workspace_id for update;
  if not found then
    raise exception 'That company no longer exists.' using errcode = 'PT404';
  end if;
  delete from storage.objects o
  where o.path_tokens && (
    select array_agg(p.id::text) || p_workspace_id::text
    from public.projects p where p.workspace_id = p_workspace_id);
  delete from public.workspaces where id = p_workspace_id;
end;
$$;
revoke all on function public.admin_delete_subscriber_company(uuid) from public, anon, authenticated;
grant execute on function public.admin_delete_subscriber_company(uuid) to authenticated;

-- A pack may be withdrawn: its link opens nothing from then on, its PDFs are removed (so their
-- public addresses answer 404), and nothing is added to it again. A deleted pack (or one of a
-- deleted project) takes its PDFs as well.
alter table public.client_report_packs add column if not exists withdrawn_at timestamptz;

create or replace function app_private.client_report_pack_files_removed() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  delete from storage.objects o
  where o.bucket_id = 'client-report-packs'
    and o.path_tokens[1] = old.project_id::text and o.path_tokens[2] = old.share_token;
  return null;
end
$$;
revoke all on function app_private.client_report_pack_files_removed() from public, anon, authenticated;

drop trigger if exists client_report_packs_files_removed on public.client_report_packs;
create trigger client_report_packs_files_removed after delete on public.client_report_packs
  for each row execute function app_private.client_report_pack_files_removed();
drop trigger if exists client_report_packs_withdrawn_files_removed on public.client_report_packs;
create trigger client_report_packs_withdrawn_files_removed after update of withdrawn_at on public.client_report_packs
  for each row when (old.withdrawn_at is null and new.withdrawn_at is not null)
  execute function app_private.client_report_pack_files_removed();

-- Withdraws a pack of a project the caller may send client links for; answers whether it was live.
create or replace function public.withdraw_client_report_pack(p_pack_id uuid) returns boolean
language plpgsql security definer
set search_path = ''
as $$
declare
  pack public.client_report_packs%rowtype;
begin
  select * into pack from public.client_report_packs p where p.id = p_pack_id for update;
  if not found or auth.uid() is null or not public.can_access_project(pack.project_id, 'send_client_links') then
    raise exception 'That client report pack does not exist.' using errcode = 'PT404';
  end if;
  if pack.withdrawn_at is not null then
    return false;
  end if;
  update public.client_report_packs set withdrawn_at = now() where id = pack.id;
  return true;
end;
$$;
revoke all on function public.withdraw_client_report_pack(uuid) from public, anon;
grant execute on function public.withdraw_client_report_pack(uuid) to authenticated, service_role;

-- Nothing is added to a withdrawn pack.
create or replace function app_private.client_report_pack_file_allowed(p_pack_id uuid, p_report_key text,
                                                                        p_storage_path text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select public.can_access_project(p.project_id, 'send_client_links')
       and p_storage_path = p.project_id::text || '/' || p.share_token || '/' || p_report_key || '.pdf'
    from public.client_report_packs p where p.id = p_pack_id and p.withdrawn_at is null), false)
$$;

create or replace function app_private.client_report_pack_object_allowed(p_name text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce(
    p_name ~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[0-9a-f]{64}/[^/]+$'
    and split_part(p_name, '/', 3) not in ('.', '..')
    and exists (select 1 from public.client_report_packs p
                where p.project_id = split_part(p_name, '/', 1)::uuid
                  and p.share_token = split_part(p_name, '/', 2)
                  and p.withdrawn_at is null
                  and public.can_access_project(p.project_id, 'send_client_links')), false)
$$;

-- A withdrawn pack's link opens nothing.
create or replace function public.client_report_pack_for_token(p_token text) returns json
language sql stable security definer
set search_path = ''
as $$
  select json_build_object(
    'project_name', pr.project_name,
    'site_address', pr.site_address,
    'week_label', p.week_label,
    'created_at', to_char(p.created_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
    'files', coalesce((
      select json_agg(json_build_object('title', f.title, 'file_name', f.file_name, 'storage_path', f.storage_path)
                      order by coalesce(array_position(p.selected_reports, f.report_key), 2147483647), f.report_key)
      from public.client_report_pack_files f where f.pack_id = p.id), '[]'::json))
  from public.client_report_packs p
  join public.projects pr on pr.id = p.project_id
  where p_token ~ '^[0-9a-f]{64}$' and p.share_token = p_token and p.withdrawn_at is null
$$;

create or replace function app_private.can_share_client_report_pack(p_token text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select public.can_access_project(p.project_id, 'send_client_links')
    from public.client_report_packs p
    where coalesce(p_token, '') ~ '^[0-9a-f]{64}$' and p.share_token = p_token and p.withdrawn_at is null), false)
$$;
