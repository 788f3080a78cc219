-- A second pending invitation for the same address of a company is refused in words the team page
-- shows as they stand; the unique index stays the last word when two invitations race.
create or replace function public.workspace_invitations_pending_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if new.status = 'pending' and exists (
       select 1 from public.workspace_invitations i
       where i.workspace_id = new.workspace_id and i.invited_email = new.invited_email and i.status = 'pending'
         and i.id is distinct from new.id) then
    raise exception 'That email already has a pending invitation for this company team.' using errcode = '23505';
  end if;
  return new;
end;
$$;
revoke all on function public.workspace_invitations_pending_guard() from public, anon, authenticated, service_role;
create trigger workspace_invitations_pending_guard before insert on public.workspace_invitations
  for each row execute function public.workspace_invitations_pending_guard();
