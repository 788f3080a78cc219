-- A member's manager is a member of the same company. The foreign key alone let an administrator
-- name another company's member (and so learn which member ids exist); a missing member and one of
-- another company are refused alike, before the key is checked.
create or replace function app_private.workspace_members_manager_check() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  if new.manager_member_id is not null and not exists (
    select 1 from public.workspace_members m
    where m.id = new.manager_member_id and m.workspace_id = new.workspace_id) then
    raise exception 'The manager must be a member of the same company.' using errcode = '23514';
  end if;
  return new;
end
$$;
revoke all on function app_private.workspace_members_manager_check() from public, anon, authenticated;

drop trigger if exists workspace_members_manager_check on public.workspace_members;
create trigger workspace_members_manager_check before insert or update of manager_member_id, workspace_id
  on public.workspace_members
  for each row execute function app_private.workspace_members_manager_check();
